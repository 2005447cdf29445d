// Pictures: the painters of kelo.dat, one per screen group. Each adds its
// pictures, at their exact sizes, to the set.
#pragma once

#include "PictureSet.h"
#include "Style.h"

void addShellPictures(PictureSet& set, Kit& kit);      // 1, 2 logo; 101 background
void addTilePictures(PictureSet& set, Kit& kit);       // 301-312 tile sets and shadows
void addGamePictures(PictureSet& set, Kit& kit);       // the rest of 3xx
void addMenuPictures(PictureSet& set, Kit& kit);       // 5xx main menu
void addTabPictures(PictureSet& set, Kit& kit);        // 2xx tabbed pages
void addCoverPictures(PictureSet& set, Kit& kit);      // 4xx cover page
void addPagerPictures(PictureSet& set, Kit& kit);      // 7xx page browser
void addNameEntryPictures(PictureSet& set, Kit& kit);  // 6xx name entry
void addScorePictures(PictureSet& set, Kit& kit);      // 9xx high scores
