// The precompiled header of the libraries is made with this file (cmake/Velomar.cmake).
