// The precompiled header of the test programs is made with this file (cmake/Velomar.cmake).
