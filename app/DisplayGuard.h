#ifndef DISPLAYGUARD_H
#define DISPLAYGUARD_H

// Watches the building of the application object. Without a display to open (or with a
// platform plugin that cannot start) the toolkit prints several lines and aborts; under the
// guard the program prints one line naming the display instead and ends with the exit code 1.
// Messages of a start that succeeds are held back and passed on when the guard is released.
class DisplayGuard
{
public:
    // Takes main's arguments as they are before the application object has seen them.
    DisplayGuard(int argc, char **argv);
    ~DisplayGuard();

    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;

    // The application object has been built: messages go their usual way again.
    void release();
};

#endif // DISPLAYGUARD_H
