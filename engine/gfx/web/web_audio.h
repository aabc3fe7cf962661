#pragma once

namespace eng {
class World;
}

namespace eng::web {

// The page's side of sound. Browsers keep a page's audio stopped until the person touches,
// clicks or types; the first such gesture anywhere on the page resumes every OpenAL context
// (Web Audio underneath). Each context keeps a few of the nodes that play clips made ahead,
// between frames, since making one is most of what a start costs, and each source one of them
// already joined to its gain, since joining comes next. For tests and tools it also
// adds, on the page's Module:
// - gunrushAudio(): {state, peak, readyNodes, madeNodes}: the audio context's state
//   ("running", "suspended", or "none" without one), the largest sample of the output's last
//   2048, from an analyser, and how many of the nodes that play clips were made ahead of their
//   start or at once (the stock ran out);
// - gunrushPlaySound(name): plays one of the world's sounds, as the game would;
// - gunrushSuspendAudio(): stops the audio contexts, as a browser has them before any gesture.
// Call once, after the world's sound has started; `world` must outlive the page.
void InstallWebAudio(World& world);

}  // namespace eng::web
