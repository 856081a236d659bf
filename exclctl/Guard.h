#pragma once
// The last line of defence of exclctl's entry: whatever escapes a run
// becomes an exit status of its own, never the runtime's.

#include <functional>

#include "Render.h"

//! fnBody's rendering, or for any exception an internal error, as JSON when
//! fnBody had set *pfJson before it threw. Never throws.
CRendered RunGuarded(const std::function<CRendered(bool* pfJson)>& fnBody) noexcept;
