@echo off
rem The test bundle's one command: see README.txt beside this file.
rem   run-tests.cmd [--filter PATTERN] [--real-firewall | --cleanup]
setlocal
"%~dp0bin\testrun.exe" %*
exit /b %ERRORLEVEL%
