/*
 * Gives the program's command-line help, with its commands, options and exit codes, as one
 * constant string that can be printed as it stands.
 */
#pragma once

namespace app {

// A raw string literal: line breaks, indentation and quotes reach the reader exactly as typed, and
// a backslash would too. The text starts right after the opening parenthesis, so no blank line
// comes first, and it ends with a newline of its own. The first closing parenthesis directly
// followed by a double quote ends the literal, so the text must not contain that pair. `inline`
// lets several source files include the header and share one definition. Defaults are written out
// by hand: the 30 frames before the pin tap, for one, equal
// `PlaytestDriver::Settings::pinTapFrames`, and changing that value does not change the text.
inline constexpr const char* kHelpText = R"(tidehop: a portrait, one-finger 3D casual game.

Usage:
  tidehop [--data-dir D] [--size WxH] [--fullscreen] [--seed S] [--dev]
      Play in a window from saved progress. Mouse: press, drag, release; Escape quits.
      --dev turns on the development keys (Q, P, 1, 2, 3, Space, A, middle click; see README).
  tidehop scene FILE [--frames N] [--data-dir D] [--assets DIR]
      Headless: load a scene file and run N frames (default 60) of exactly 1/60 s.
  tidehop run LEVEL.json --route I,J,... [--seed S] [--max-seconds T] [--json] [--scene FILE]
                         [--pin-tap-frames N] [--idle-seconds S]
      Headless playtest of one level: the route's numbers are the neighbour chosen on each platform;
      prints the result (one JSON object with --json). Memory only unless --data-dir is given.
      The bonus pin meter is tapped N frames after it appears (default 30); --idle-seconds keeps the
      finger off the screen that long before the first aim (the tutorial hand shows meanwhile).
  tidehop solve LEVEL.json [--json] [--jobs N] [--seed S] [--scene FILE] [--route-seconds T]
      Headless: play every route of a level (and each zone of the bonus pin meter where a route
      crosses it), N at a time in child processes (default: every processor), and print each with its
      result, why a loss was lost, the crowd and coins left, and what the rules alone predict; every
      disagreement is flagged. A play that crashes, or takes more than T seconds (default 120), is
      reported as not finished. Exit 1 when no route wins or some route did not finish.
  tidehop autoplay [--levels N] [--data-dir D] [--seed S]
      Headless: the built-in player plays N levels (default: the whole set once) from saved progress,
      each by the winning route the rules predict, one line per level; progress is saved as in play.
  tidehop validate FILES... [--assets DIR]
      Check scene and template files; every problem as "file: /json/path: what is wrong".
  tidehop screenshot --out F.png [--frames K] [--size WxH] [--seed S] [--data-dir D] [--assets DIR]
                     [--labels-out L.jsonl]
      Run K frames (default 60) of 1/60 s in a hidden WxH window (default 450x800) and save the last
      as a PNG. Needs a display (Xvfb will do). --labels-out writes where each world label is in the
      picture, then each UI panel over the 3D view, one JSON object a line.
  tidehop --help
      This text.

Options:
  --data-dir D   where saved settings, analytics and the log live (default: the per-user folder)
  --assets DIR   the designer data folder (default: the one the program was built from)

Exit codes: 0 done, 1 failed while running, 2 bad arguments or a file that does not load.
)";

}  // namespace app
