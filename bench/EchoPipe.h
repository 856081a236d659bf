#pragma once
// The echo server's pipe: its own name, so that it never meets a query server.

constexpr wchar_t kEchoPipeName[] = L"\\\\.\\pipe\\exclfwBenchEcho";
