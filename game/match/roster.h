#pragma once

#include <cstdint>
#include <vector>

namespace gunrush {

class IPlayer;

// The match's fighters as the win rule sees them: the player's fighter first, then every bot.
// Works on the list GameManager keeps as PlayerList; the fighters outlive it.
class Roster {
 public:
  explicit Roster(std::vector<IPlayer*>& fighters) : fighters_(fighters) {}

  // Bots of the roster whose isDie is false; the player's fighter is never counted.
  std::int32_t CountLivingBots() const;
  // How many of the roster are bots, dead or alive.
  std::size_t CountBots() const;
  // Every bot of the roster, dead or alive, sees the whole arena from now on.
  void GiveGlobalVision() const;
  // Marks every fighter of the roster dead: the match is over for all.
  void StopAll() const;

 private:
  std::vector<IPlayer*>& fighters_;
};

}  // namespace gunrush
