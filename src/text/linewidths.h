// The widths of a text's lines in columns, kept as a count of lines per
// width, so that the widest can follow edits without measuring every line
// again: an edit takes out the lines it changes and puts them back after.
//
// A tab reaches to the next multiple of the tab width and a UTF-8 character
// takes one column. Widths are counted up to a cap; a wider line counts as
// the cap, and is measured no further. Lines end as in Scintilla, after LF,
// CR LF or a CR not followed by LF; empty lines are not counted.
#pragma once

#include <QByteArrayView>
#include <vector>

class LineWidths {
public:
    LineWidths(int cap, int tabWidth);

    // Each line of `lines`: a piece of text that starts at a line's start
    // and ends at a line's end or the text's end.
    void add(QByteArrayView lines) { count(lines, 1); }
    void remove(QByteArrayView lines) { count(lines, -1); }
    // One line measured elsewhere (columns()).
    void addLine(int width) { countLine(width, 1); }
    void removeLine(int width) { countLine(width, -1); }
    void clear();
    // The columns of the widest line counted, at most the cap; 0 for none.
    int widest() const;

    // The columns of one line without its line end, at most cap.
    static int columns(QByteArrayView line, int cap, int tabWidth);

private:
    void count(QByteArrayView lines, int sign);
    void countLine(int width, int sign);

    int m_cap;
    int m_tabWidth;
    std::vector<long long> m_lines;  // lines by width, 1 to the cap
};
