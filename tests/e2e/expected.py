"""What the image commands must make of a picture, computed here from the
definitions of the commands, independently of the program's code."""

from pictures import Picture


def crop(picture, left, top, width, height):
    return Picture.from_function(width, height, lambda x, y: picture.at(left + x, top + y))


def _mirror_doubled(picture):
    """Mirrored to the right, then the whole mirrored downwards: 2w x 2h."""
    w, h = picture.width, picture.height

    def colour(x, y):
        sx = x if x < w else 2 * w - 1 - x
        sy = y if y < h else 2 * h - 1 - y
        return picture.at(sx, sy)

    return Picture.from_function(2 * w, 2 * h, colour)


def mirror_pattern(picture):
    """The ornament of a square picture: folded about the diagonal from the
    top-left corner (the lower-left triangle and the diagonal kept, the
    upper-right triangle their mirror image), then doubled both ways."""
    if picture.width != picture.height:
        raise ValueError("the e2e road makes the mirror pattern of a square only")
    folded = Picture.from_function(
        picture.width, picture.height,
        lambda x, y: picture.at(x, y) if x <= y else picture.at(y, x))
    return _mirror_doubled(folded)


def tile_pattern(picture):
    return _mirror_doubled(picture)


def turn_clockwise(picture):
    """A quarter turn clockwise: pixel (x, y) of w x h lands at (h-1-y, x)."""
    w, h = picture.width, picture.height
    return Picture.from_function(h, w, lambda x, y: picture.at(y, h - 1 - x))


def repeated(picture, across, down):
    """Copies side by side and one below the other, from the top-left."""
    return Picture.from_function(picture.width * across, picture.height * down,
                                 lambda x, y: picture.at(x % picture.width, y % picture.height))
