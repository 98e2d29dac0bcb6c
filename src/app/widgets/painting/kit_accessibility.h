#pragma once

// Roles and states for the kit's painted controls, so that screen readers (and
// tests that drive the program from outside) know a switch from a list.
namespace KitAccessibility {

// Installs the factory once; every painted control calls it when made.
void install();

} // namespace KitAccessibility
