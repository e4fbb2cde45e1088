#include "setup/payload/NBZIPStream.h"
