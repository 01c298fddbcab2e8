#pragma once

// Makes the windows that are built from a plain QWidget show to assistive technology as
// what they are, a dialog or a window, instead of an unnamed part of a window ("filler").
// Call once the application exists; calling again does nothing.
void expose_plain_windows_with_their_role();
