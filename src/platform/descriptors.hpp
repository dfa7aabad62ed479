#pragma once

namespace platform {

// A file descriptor handed to code outside the program, moved above the standard streams so that
// it is never 0, which the add-on records read as "none". -1 stays -1.
int DescriptorAboveStandardStreams(int descriptor);
// -1 is ignored.
void CloseDescriptor(int descriptor);

}  // namespace platform
