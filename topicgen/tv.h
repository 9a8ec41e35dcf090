// topicview: shows a help file that topicgen wrote. As text (standard
// output not a terminal, or --list): the passages, or the pages of one
// passage with its tags numbered and their references. On a terminal: a
// viewer in a boxed standard window, drawn into the console's screen and
// shown on the terminal.
#pragma once

#include <string>

#include "tg_help.h"

extern const char* const tv_usagetext[3];
extern const char* const tv_optionhelp[1];

// The whole run; the exit status.
int tv_main(int argc, char** argv);

// The text forms, on standard output.
void tv_listfile(const tg_hfile& file);
void tv_listpassage(const tg_hpassage& p);

// The viewer, from passage p of file; returns when the user quits.
void tv_view(const tg_hfile& file, const tg_hpassage& p);

// ---- the terminal --------------------------------------------------------------------
// Whether standard output is a terminal (and standard input too, for keys).
bool tv_isterminal();
// Takes the terminal over for the viewer (the alternate screen, no cursor)
// and makes sure it is given back on every exit: a return from main, an
// exit, and a termination signal.
void tv_termbegin();
void tv_termend();
// Shows the console's whole screen on the terminal.
void tv_paint();
