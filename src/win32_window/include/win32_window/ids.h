/* Resource, command and control ids of the Windows window. Plain macros: the
   resource compiler reads this file too, and it knows no C++ constants. */
#pragma once

/* Resources. The icon is 1 (src/app/veyrant.rc). */
#define VEYRANT_IDC_HAND 201  /* the About box's pointing hand */
#define VEYRANT_IDD_ABOUT 300 /* the About box's frame; its controls are placed in code */

/* The main window's menu commands. */
#define VEYRANT_IDM_REPORT 1001      /* MnuFileVeyrant */
#define VEYRANT_IDM_OPEN 1002        /* MnuFileOpen */
#define VEYRANT_IDM_SAVE 1003        /* MnuFileSave */
#define VEYRANT_IDM_EXIT 1004        /* MnuFileExit */
#define VEYRANT_IDM_ABOUT 1005       /* MnuHelpAbout */
#define VEYRANT_IDM_SAVE_SHARED 1006 /* MnuFileSaveShared */
#define VEYRANT_IDM_DETAILS 1007     /* MnuFileDetails */

/* Controls. The About box's OK button is IDOK, so Enter presses it. */
#define VEYRANT_IDC_REPORT_TEXT 100 /* the main window's text box */
#define VEYRANT_IDC_ICON 310
#define VEYRANT_IDC_TITLE 311
#define VEYRANT_IDC_MAIL_LABEL 312
#define VEYRANT_IDC_NOTICE 313
#define VEYRANT_IDC_VERSION 314
#define VEYRANT_IDC_MAIL_LINK 315
#define VEYRANT_IDC_MEMORY 316
