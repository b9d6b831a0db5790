// Brings the drawing up to date with the design configuration block.
#pragma once

// The paper becomes the nearest colour the screen shows; the derived colours,
// the drawing defaults and the default face are refreshed, the text styles
// classify their fonts again and the cached symbols and devices re-bind their
// styles. Scope 1 then re-applies the global styles to the current sheet's
// objects, 2 to every sheet's, back on the sheet that was current.
void apply_colours(int scope);
