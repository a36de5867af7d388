// The desktop program: everything it shows lives in the application library.
#include "app/ui/app_main.h"

int main(int argc, char** argv) { return zedevid::runApp(argc, argv); }
