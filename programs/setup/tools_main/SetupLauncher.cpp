// The setup launcher program: SetupLauncher [--root DIR] [--screen WxH] [--headless] ...
#include "programs/setup/SetupLauncher.h"

int main(int argc, char** argv) { return SetupLauncherMain(argc, argv); }
