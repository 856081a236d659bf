// The same use of the header, compiled as C++.
#include "HeaderUse.c"
