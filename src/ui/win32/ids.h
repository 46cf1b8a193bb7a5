/* Resource, command and control ids of the Windows window. Plain macros: the
   resource compiler reads this file too, and it knows no C++ constants. */
#pragma once

/* Resources. The icon is 1 (src/app/veyrant.rc). */
#define VEYRANT_IDC_HAND 201  /* the About box's pointing hand */
#define VEYRANT_IDD_FORM7 300 /* the About box's frame; its controls are placed in code */

/* The menu commands of Form1. */
#define VEYRANT_IDM_REPORT 1001 /* MnuFileVeyrant */
#define VEYRANT_IDM_OPEN 1002   /* MnuFileOpen */
#define VEYRANT_IDM_SAVE 1003   /* MnuFileSave */
#define VEYRANT_IDM_EXIT 1004   /* MnuFileExit */
#define VEYRANT_IDM_ABOUT 1005  /* MnuHelpAbout */

/* Controls. Command1 of Form7 is IDOK, so Enter presses it. */
#define VEYRANT_IDC_TEXT1 100
#define VEYRANT_IDC_PICTURE1 310
#define VEYRANT_IDC_LABEL1 311
#define VEYRANT_IDC_LABEL2 312
#define VEYRANT_IDC_LABEL3 313
#define VEYRANT_IDC_LABEL4 314
#define VEYRANT_IDC_LABELMAILTO 315
#define VEYRANT_IDC_LABELMEMORY 316
