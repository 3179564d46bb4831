// Resource identifiers shared by the resource script and the program.
#pragma once

#define IDI_MIRVANE 1
#define IDB_TOOLBAR16 10
#define IDB_TOOLBAR24 11
