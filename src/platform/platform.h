#pragma once

class CommandDevice;

// The operating-system services the windows use, handed to them in their
// constructors: real backends in the program, test doubles in tests.
struct Platform {
    CommandDevice& device;
};
