// What the display-list functions need to know of Begin/End.
#ifndef QUARN_GLLISTS_H
#define QUARN_GLLISTS_H

// Call right before glBegin and right after glEnd: a Begin given while a list is being
// compiled stays open in that list until its End (or the list's end).
void noteListBegin();
void noteListEnd();

// For the calls kept from OpenGL between a Begin and End compiled into a list, where Mesa
// faults at the list's end: true, with the error OpenGL gives there, when the call is one.
bool refusedInBegin();

// For an EvalMesh while a list is compiled and executed: true, with the error, once a
// call list ran in that list (Mesa faults at the list's end on some such mixes).
bool refusedMeshAfterCall();

#endif
