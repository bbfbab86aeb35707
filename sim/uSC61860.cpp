#include "uSC61860.h"
