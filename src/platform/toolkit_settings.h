#pragma once

// Keeps the toolkit from storing anything between runs: its file dialog writes its history,
// last folder and view to a settings file of the user's (QtProject.conf) and reads it back.
// Call before the application object is made.
void keep_toolkit_settings_off_disk();
