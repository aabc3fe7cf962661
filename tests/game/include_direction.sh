#!/bin/sh
# The game's folders point one way (game/README.md): weapons know fighters only through the
# fighter interface, and neither weapons, fighters nor the match know the presentation, the menu
# or the analytics bridge. Prints every include that breaks the direction and fails when there is one.
game="$1/game"
status=0
report() {
  if [ -n "$1" ]; then
    printf '%s\n' "$1"
    status=1
  fi
}
report "$(grep -rnE '#include [<"]game/combatants/' "$game/weapons" | grep -v 'game/combatants/i_player.h')"
report "$(grep -rnE '#include [<"]game/(presentation|menu|analytics)/' "$game/weapons" "$game/combatants")"
report "$(grep -rnE '#include [<"]game/(presentation|menu|analytics)/' "$game/match")"
exit $status
