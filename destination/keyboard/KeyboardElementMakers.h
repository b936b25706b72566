// Registers the keyboards' element classes with the program's element factory: a
// "StandardKeybdDisplay" that a skin places outside a keyboard form.
#pragma once

class AppElementFactory;

void AddKeyboardElementMakers(AppElementFactory& factory);
