#pragma once

#include <QIcon>
#include <QPixmap>

namespace vx::ui {

// The program's image manager: icons by id (the button icon ids and the command ids) and
// size, from the icon set compiled into the program. An unknown id gives a null icon.
QIcon iconById(int id, int size);

// The program's own picture (splash, About, window icon), drawn at the given size.
QPixmap programPicture(int size);
QIcon programIcon();

} // namespace vx::ui
