// A game stopped where its input polling thread has just read the pointer
// (pointer_stops.cpp, preloaded), so that a test gives input between two polls and
// knows which poll takes it.
#ifndef QUARN_TESTS_POLL_STOPS_H
#define QUARN_TESTS_POLL_STOPS_H

#include <string>

#include "game_runner.h"

// Starts the game so that it stops right after its polling thread has read the pointer,
// each time the returned file exists.
std::string startStoppingAtPointer(GameRun& run, ScopedEnv& env);

// Lets a stopped game go on until its next poll has read the pointer, and stops it
// there: the input given before has been drained by that poll.
bool goOnToTheNextPoll(GameRun& run, const std::string& stop_file);

#endif  // QUARN_TESTS_POLL_STOPS_H
