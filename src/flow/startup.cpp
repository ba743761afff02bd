#include "flow/startup.h"

#include "flow/default_speed.h"
#include "flow/maze_order.h"
#include "flow/sprite_images.h"
#include "flow/title_screen.h"
#include "host/data_files.h"
#include "host/pc.h"
#include "menus/instructions_viewer.h"
#include "scores/best_scores_file.h"
#include "state/game.h"
#include "state/settings_files.h"

namespace quib {

Flow programStart(Game& game) {
  game.state = GameState{};
  titleScreen(game);
  return Flow::RestartEntry;
}

Flow restartEntry(Game& game) {
  GameState& state = game.state;
  DataFiles& files = game.pc.files();
  openDataFolder(files);

  // The sound flag comes across only from a game that wrote it just before
  // this restart; a file left behind by an earlier run is not looked at.
  if (state.restartMarker == 1 && files.FILEEXISTS(kSoundFile)) state.soundFlag = readSettingNumber(files, kSoundFile);
  state.snowFlag = files.FILEEXISTS(kSnowFile) ? 0 : -1;
  loadBestScores(game);
  state.ballDx = -1;
  state.ballDy = -1;
  drawMazeOrder(game);

  // The count is always taken from the file, also right after the default
  // was written to it.
  if (!files.FILEEXISTS(kSpeedFile)) writeSettingNumber(files, kSpeedFile, defaultSpeedCount(processorRating()));
  state.speedCount = readSettingNumber(files, kSpeedFile);

  game.pc.PLAYSCREEN();
  game.pc.SETCOLORS(1, 1);
  state.firstHoleMarker = 1;
  loadSpriteImages(state);
  if (state.restartMarker == 0) instructionsViewer(game, state.ballImage, state.pusherImage, state.holeImage);
  state.restartMarker = 0;
  return Flow::FirstHoleSetUp;
}

}  // namespace quib
