#pragma once
// The words of the credits: this game's team, the notices of the libraries and
// fonts it ships with, and what stands in for the libraries it does not use.
#include <vector>

struct CreditLine {
    enum Kind { Heading, Name, Notice, Gap };
    Kind kind;
    const wchar_t* text; // at most 63 characters: a text is cut there
};

const std::vector<CreditLine>& CreditLines();
