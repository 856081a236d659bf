#pragma once
// The viewer's menu and key commands (WM_COMMAND, low word of wParam). Plain
// macros: the resource script's menu and key table use them as well.

#define IDM_DBSVIEW_SAVE 1001         /* Ctrl+S: all lines to the save file */
#define IDM_DBSVIEW_COPY 1002         /* Ctrl+C: the selected lines, CRLF between them */
#define IDM_DBSVIEW_SELECT_ALL 1003   /* Ctrl+A */
#define IDM_DBSVIEW_CLEAR 1004        /* Ctrl+L */
#define IDM_DBSVIEW_EXIT 1005
#define IDM_DBSVIEW_DEBUG_OUTPUT 1006 /* Ctrl+D: debugger output on or off */
