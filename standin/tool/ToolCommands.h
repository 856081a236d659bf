#pragma once
// The subcommands of fwstate, one function each. Each gets the arguments
// after its own name and returns the process exit code.

#include <string>
#include <vector>

constexpr int kExitOk = 0;
constexpr int kExitIoFailure = 1;
constexpr int kExitUsage = 2;

using CArgs = std::vector<std::wstring>;

int CommandReset(const std::wstring& strPath, const CArgs& args);
int CommandMask(const std::wstring& strPath, const CArgs& args);
int CommandModifyState(const std::wstring& strPath, const CArgs& args);
int CommandList(const std::wstring& strPath, const CArgs& args);
int CommandFail(const std::wstring& strPath, const CArgs& args);
int CommandFaults(const std::wstring& strPath, const CArgs& args);
int CommandShow(const std::wstring& strPath, const CArgs& args);
int CommandLog(const std::wstring& strPath, const CArgs& args);
