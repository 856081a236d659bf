#pragma once
// What a window must be for the trace sink to take it as the trace viewer: a
// top-level window of this class, whose list box child has this control id.
// The sink and the viewer of ours both use these; a viewer of anyone else's
// has only to match them.

namespace DbsViewer
{
constexpr wchar_t kWindowClass[] = L"Dbs";
constexpr int kListId = 120;
} // namespace DbsViewer
