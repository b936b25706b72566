// The viewer's command line on Linux: the device options that every program of the device takes
// go to the platform; what remains is the viewer's own argument, joined into the command line
// text that the viewer reads as its process command line ("<program path>" <argument>).
#pragma once

#include <string>
#include <vector>

// device: argv[0] and the device options with their values; own: the other arguments, joined by
// blanks.
void SplitViewerArguments(int argc, char** argv, std::vector<char*>& device, std::string& own);
// The program path in quotes, then a blank and the argument when there is one.
std::string ViewerCommandLine(const std::string& programPath, const std::string& argument);
