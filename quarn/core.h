// The engine's process-wide state and main routine.
#ifndef QUARN_CORE_H
#define QUARN_CORE_H

#include <string>

class TableauFrame;

extern bool editor;                 // flag: load "editor.lua" and draw the perf bars
extern TableauFrame *root_tableau;  // holds every script-made object

void engineMain(const std::string &title, const std::string &font_file, int width, int height,
                int argc, char **argv);

#endif  // QUARN_CORE_H
