// The engine's process-wide state and main routine.
#ifndef QUARN_CORE_H
#define QUARN_CORE_H

#include <string>

class TableauFrame;

extern bool editor;                 // flag: load "editor.lua" and draw the perf bars
extern TableauFrame* root_tableau;  // holds every script-made object

// Start-up, the frame loop and shutdown: engineStart, then engineFrame until it answers
// false (the window is gone), then engineStop.
void engineMain(const std::string& title, const std::string& font_file, int width, int height,
                int argc, char** argv);
void engineStart(const std::string& title, const std::string& font_file, int width, int height,
                 int argc, char** argv);
bool engineFrame();  // one pass of the loop; false, without a pass, once the window is gone
void engineStop();

#endif  // QUARN_CORE_H
