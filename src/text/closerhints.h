// A closer (FI, OD, ESAC, END, ")") left out: which construct lacks it and
// where it goes, read from the indentation. a68g names the construct its
// nesting leaves open, which is often an outer one; the construct a line of
// less indentation ends without its closer is the one the learner left it
// out of.
#pragma once

#include "text/hinttext.h"

#include <optional>

// The hint for a closer `closer` left out, where the indentation shows one
// construct of its kind that ends without it, at `opener` (a68g's opener,
// a token) or after it: the spot at the end of that construct's last line,
// and the edit that puts the closer there where nothing else can be meant.
// None where the indentation shows no such construct, or more than one.
std::optional<DiagnosticHint> closerHint(const HintText& t, int opener, const QByteArray& closer);
