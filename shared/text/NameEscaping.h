#pragma once
// The one way a name (a connection's, a path, a list entry) is shown where a
// person or a test reads it: quoted, with JSON's escapes, so that no name can
// forge a line or hide what it holds.

#include <string>

//! Which units QuotedName leaves as they are. In both forms \\ \" \n \r \t are
//! escaped, and every other control (C0, DEL, C1) and every unpaired
//! surrogate is \uXXXX (upper-case hex).
enum class ENameQuoting
{
    //! Everything else as it is, so a person reads a name as it was written.
    //! The text is a JSON string literal.
    Readable,
    //! Only printable ASCII as it is, every other unit (each half of a
    //! surrogate pair too) \uXXXX and NUL \0: pure ASCII, for text that tests
    //! compare exactly and that the stand-in's tool reads back.
    Ascii,
};

std::wstring QuotedName(const std::wstring& str, ENameQuoting quoting = ENameQuoting::Readable);
