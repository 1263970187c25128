# Draws docs/treatments.png from the data that `treatments --data DIR` writes:
#   gnuplot -e "data='DIR'; output='docs/treatments.png'" docs/treatments.gp
# (`make docs` does both steps.)  One row per treatment; the columns show
# what reduce reads past the edges of a signal, reduce and expand of that
# signal, and reduce and expand of a small image.

if (!exists("data")) data = "out/docs"
if (!exists("output")) output = "docs/treatments.png"
load data."/labels.gp"   # names, labels, captions and extents

width = 1800
height = 2300
set terminal pngcairo size width, height font "DejaVu Sans,12" background "white"
set output output

rows = 8
header = 0.085           # fraction of the height above the first row
name_width = 0.085       # fraction of the width for the treatment names
panel_height = (1.0 - header) / rows
plot_width = 0.215      # each of the three signal columns
image_width = (1.0 - name_width - 3 * plot_width) / 2
column_left(c) = name_width + (c <= 3 ? (c - 1) * plot_width : 3 * plot_width + (c - 4) * image_width)
column_width(c) = c <= 3 ? plot_width : image_width
row_bottom(r) = 1.0 - header - r * panel_height

file(t, panel) = sprintf("%s/%d.%s.dat", data, t - 1, panel)
outside(x) = (x < 0 || x > n - 1)

edge_colour = "#c0392b"
result_colour = "#1f5fa8"
signal_colour = "#9a9a9a"

set multiplot

# --- the header: what each column shows ------------------------------------
set origin 0, 1.0 - header
set size 1, header
unset border; unset tics; unset key
set xrange [0:1]; set yrange [0:1]
set label 1 "Boundary treatments at the edges" at screen 0.5, screen 0.988 center font "DejaVu Sans Bold,17"
set label 2 signal_caption \
    at screen 0.5, screen 0.968 center font "DejaVu Sans,12"
set label 3 image_caption \
    at screen 0.5, screen 0.953 center font "DejaVu Sans,12"
set label 4 "reduce reads past the edges" at screen column_left(1) + column_width(1) / 2, screen 0.928 center font "DejaVu Sans Bold,13"
set label 5 "reduce, step 1" at screen column_left(2) + column_width(2) / 2, screen 0.928 center font "DejaVu Sans Bold,13"
set label 6 "expand of every other sample (circles)" at screen column_left(3) + column_width(3) / 2, screen 0.928 center font "DejaVu Sans Bold,13"
set label 7 "image: reduce, step 2" at screen column_left(4) + column_width(4) / 2, screen 0.928 center font "DejaVu Sans Bold,13"
set label 8 "image: expand, step 2" at screen column_left(5) + column_width(5) / 2, screen 0.928 center font "DejaVu Sans Bold,13"
plot NaN notitle
unset label

# --- one row per treatment ----------------------------------------------------
set border 3
set tics nomirror scale 0.5 font "DejaVu Sans,10"
set lmargin 5; set rmargin 1; set tmargin 2.2; set bmargin 1.6
set palette gray
set cbrange [-0.1:1.3]
unset colorbox

do for [t = 1:rows] {
    bottom = row_bottom(t)

    # The treatment's name, on the left.
    set origin 0, bottom
    set size name_width, panel_height
    unset border; unset tics
    set xrange [0:1]; set yrange [0:1]
    set label 1 name[t] at graph 0.5, graph 0.5 center font "DejaVu Sans Bold,15"
    plot NaN notitle
    unset label 1
    set border 3
    set tics nomirror scale 0.5 font "DejaVu Sans,10"

    # The 1-D panels share their axes.
    set xrange [-reach - 0.8:n + reach - 0.2]
    set yrange [-0.4:3.0]
    set xtics 5
    set ytics 1
    set arrow 1 from -0.5, graph 0 to -0.5, graph 1 nohead dt 2 lc "black"
    set arrow 2 from n - 0.5, graph 0 to n - 0.5, graph 1 nohead dt 2 lc "black"

    set origin column_left(1), bottom
    set size column_width(1), panel_height
    set title reads[t] font "DejaVu Sans,12" offset 0, -0.6
    plot file(t, "reads") using 1:(outside($1) ? NaN : $2) with linespoints pt 7 ps 0.7 lc rgb signal_colour notitle, \
         file(t, "reads") using 1:(outside($1) ? $2 : NaN) with points pt 7 ps 1.0 lc rgb edge_colour notitle

    set origin column_left(2), bottom
    set size column_width(2), panel_height
    set title "" 
    plot data."/signal.dat" using 1:2 with lines lc rgb signal_colour lw 2 notitle, \
         file(t, "reduce") using 1:2 with linespoints pt 7 ps 0.6 lc rgb result_colour lw 1.5 notitle

    set origin column_left(3), bottom
    set size column_width(3), panel_height
    set title expands[t] font "DejaVu Sans,12" offset 0, -0.6
    plot data."/signal.dat" using 1:2 with lines lc rgb signal_colour lw 2 notitle, \
         data."/signal.dat" using 1:(int($1) % 2 == 0 ? $2 : NaN) with points pt 6 ps 1.0 lc rgb "black" notitle, \
         file(t, "expand") using 1:2 with linespoints pt 7 ps 0.6 lc rgb result_colour lw 1.5 notitle
    unset arrow 1; unset arrow 2
    set title ""

    # The 2-D panels: samples as grey squares, y growing downwards.
    unset border; unset tics
    set size ratio -1
    set origin column_left(4), bottom
    set size column_width(4), panel_height
    set xrange [-0.5:small_side - 0.5]; set yrange [small_side - 0.5:-0.5]
    plot file(t, "reduce2d") using 1:2:3 with image notitle

    set origin column_left(5), bottom
    set size column_width(5), panel_height
    set xrange [-0.5:image_side - 0.5]; set yrange [image_side - 0.5:-0.5]
    plot file(t, "expand2d") using 1:2:3 with image notitle
    set size noratio
    set border 3
}

unset multiplot
