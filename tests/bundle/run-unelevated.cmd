@echo off
rem run-tests.cmd for a starter that sees neither its output nor its exit
rem status (the Windows workflow starts it as a scheduled task of another
rem account): the output goes to unelevated.txt beside this file, then the
rem exit status, alone on one line, to unelevated.exit. That file appears
rem whole, by a rename, and only once the run has ended.
rem   run-unelevated.cmd [run-tests.cmd's arguments]
rem unelevated-settings.cmd beside this file, when there, is called first
rem (the workflow writes the second account's variables into it).
setlocal
if exist "%~dp0unelevated-settings.cmd" call "%~dp0unelevated-settings.cmd"
rem A cmd of its own rather than call: its exit status is the run's on every
rem cmd (Wine's call of a batch file gives 1 for any status but 0).
cmd /d /c ""%~dp0run-tests.cmd" %*" > "%~dp0unelevated.txt" 2>&1
rem The redirection first: "echo %ERRORLEVEL%> file" reads a status of 1 or 2
rem as the handle to redirect and records nothing.
> "%~dp0unelevated.exit.tmp" echo %ERRORLEVEL%
move /y "%~dp0unelevated.exit.tmp" "%~dp0unelevated.exit" > nul
