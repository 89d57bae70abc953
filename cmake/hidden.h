// Stands in front of every source of the image. Unlike -fvisibility=hidden it also covers what a
// source only declares, so that no object goes through the global offset table by accident.
#pragma once
#pragma GCC visibility push(hidden)
