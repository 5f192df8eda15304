// Sprites drawn in runs. Drawing each sprite alone sets and restores its texture state
// around one quad, and every such flip makes the driver issue the quad as a draw of
// its own. Consecutive sprites of root_tableau's walk cannot tell those flips apart
// from none, so a run sets the state once per texture, sends the quads together and
// restores the state once, leaving it as drawing each sprite alone would have. A run
// ends before any other frame draws and when the walk ends, so nothing else ever sees
// the state a run holds.
#ifndef QUARN_SPRITE_RUNS_H
#define QUARN_SPRITE_RUNS_H

class Texture;

// The flag "spriteruns" (on by default); off, every sprite is drawn alone.
extern bool sprite_runs;

// root_tableau's walk: its start notes the window's pixel projection, which runs are
// checked against; its end ends the last run.
void beginSpriteWalk();
void endSpriteWalk();

// One sprite: the texture, magnified NEAREST and clamped, over the rectangle given by two
// corner pixels, in white; the texture coordinates as DrawTexturedRectangle takes them.
void drawSprite(const Texture* tex, int x1, int y1, int x2, int y2, float tu1, float tv1, float tu2,
                float tv2);

// Ends the current run: its quads are drawn and the GL state is as drawing each sprite
// alone would have left it. root_tableau's walk calls it before every child that is not
// a sprite.
void flushSprites();

#endif  // QUARN_SPRITE_RUNS_H
