#pragma once

// Makes the plain frames that only hold and colour other widgets (the margins and the grey
// border around the editing area, the button rows of the dialogs) show to assistive
// technology as unnamed containers ("filler"), as a plain QWidget does, instead of as
// "frame", the role of a top-level window: a screen reader that looks for the window of an
// event takes the nearest "frame" for it, finds it inactive and drops the event.
// Frames that draw a frame of their own keep their role. Call once the application exists;
// calling again does nothing.
void expose_plain_frames_as_containers();
