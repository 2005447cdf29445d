// The game's shared globals and small helpers: the program-wide objects
// behind global pointers and the state the screens, the game and the
// settings exchange. The round's own values (level, score, time, aids) are
// the game screen's Round (rules/Round.h). Everything starts zero; the
// shell's initialisation sets the documented start values.
#pragma once

#include <cstdint>
#include <filesystem>

#include "media/Fixed.h"
#include "media/Media.h"

namespace platform {
class Platform;
}
class Display;
class FrameTimer;
class VexomZip;
class ScreenManager;
class MusicPlayer;
class NumberImage;

// Program-wide objects.
extern platform::Platform* gInstance;  // the platform the program runs on, received at entry
extern Display* gDisplay;
extern FrameTimer* gFrameTimer;
extern VexomZip* gArchive;
extern ScreenManager* gScreenManager;
extern MusicPlayer* gMusic;
extern NumberImage* gScore;        // the running round's score, copied from its Round for the name entry

// Shared state.
extern bool gActive;               // the window is active; frames run only then
extern bool gRunning;              // the frame loop goes on while true
extern Fixed gPenX;                // latest pen position, whole pixels as Fixed
extern Fixed gPenY;
extern int gDifficulty;            // 0, 1, 2: the main menu's choice, taken by the next round
extern int gTileSet;               // 0..5
extern bool gSoundOn;
extern bool gMusicOn;
extern uint32_t gVolume;           // 0..0xffff
extern int gNextScreen;            // requested screen, -1 = quit
extern bool gScreenChangePending;  // a change was requested and not yet begun
extern uint32_t gLastTick;         // tick of the previous game frame

// What the program's elements are made from: gInstance and gArchive.
Media appMedia();
// The program folder: the executable's folder with its trailing separator.
std::filesystem::path getProgramFolder();
// The folder of kelo.dat and sound/, with its trailing separator: the
// program folder, or the installed data folder when the game is installed.
std::filesystem::path getDataFolder();
// The folder of kelo.sav and ScoreList.sav, with its trailing separator:
// the program folder while it is writable, else the player's own; empty
// when there is nowhere to save.
std::filesystem::path getSaveFolder();
