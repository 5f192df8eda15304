// What the display-list functions need to know of Begin/End.
#ifndef QUARN_GLLISTS_H
#define QUARN_GLLISTS_H

// Call right before glBegin and right after glEnd: a Begin given while a list is being
// compiled stays open in that list until its End (or the list's end).
void noteListBegin();
void noteListEnd();

#endif
