// QScintilla's own work between the window's events, held while a long
// command runs. That work styles the text up to the view a step at a time:
// after a jump to the end of a very large text it goes on for seconds, each
// step styling for about 20 ms and repainting the view, whose paint styles
// for 20 ms more. A command that lets the window's events run between its
// own steps (Open, Save, a long find, the pretty printer's wait) would find
// nearly all of each pause taken by it, and the window would wait for both.
//
// While a hold lives, those steps wait, in every editor of the program; they
// go on one turn of the window's events after the last hold has gone, so
// that the command's own end is painted first. Only the timer that drives
// them is held: the text, the caret, keys, painting and the screen reader's
// view are untouched, and a paint meanwhile still styles what it shows.
#pragma once

class IdleWorkHold {
public:
    IdleWorkHold();
    ~IdleWorkHold();
    IdleWorkHold(const IdleWorkHold&) = delete;
    IdleWorkHold& operator=(const IdleWorkHold&) = delete;

    // Some hold lives, or the last one went less than a turn ago.
    static bool held();
};
