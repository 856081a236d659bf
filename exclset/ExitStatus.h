#pragma once
// The set tool's exit statuses: the host reads them (the integration guide,
// section 2, has the table).

namespace ExitStatus
{
constexpr int kDone = 0;   //!< every list in reach was read and, where needed, written
constexpr int kFailed = 1; //!< anything else: nothing, or not everything, was done
//! An off that the administrators' fence (the policy AllowedAdapters) does
//! not allow, or that it could not decide: nothing was written.
constexpr int kRefusedByFence = 6;
} // namespace ExitStatus
