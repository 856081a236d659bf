#include "ServeLoop.h"

#include "PipeIo.h"

void ServeRequests(HANDLE hPipe, PFN_ANSWER_REQUEST pfnAnswer, void* pvContext)
{
    CPipeIo pipe(hPipe);

    // Zeroed once: a short request finds the previous reply's bytes behind it.
    FirewallPipeMessage message;
    ::ZeroMemory(&message, sizeof(message));
    for (;;)
    {
        DWORD cbRead = 0;
        if (FAILED(pipe.Read(&message, sizeof(message), &cbRead)) || cbRead == 0)
            return;
        if (!pfnAnswer(pvContext, &message))
            return;
        // Neither result is looked at: a reply that did not get through shows
        // up as a failed read next.
        DWORD cbWritten = 0;
        pipe.Write(&message, sizeof(message), &cbWritten);
        pipe.Flush();
    }
}
