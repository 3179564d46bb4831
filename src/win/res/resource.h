// Resource identifiers shared by the resource script and the program.
#pragma once

#define IDI_MIRVANE 1
#define IDB_TOOLBAR16 10
#define IDB_TOOLBAR24 11
#define IDB_EDITBAR16 12
#define IDB_EDITBAR24 13
// The tray images by monitoring state: paused, texts and pictures, texts only.
#define IDI_TRAY_STOP 20
#define IDI_TRAY_ALL 21
#define IDI_TRAY_TXT 22
