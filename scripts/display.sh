# Sourced by the scripts that draw. Without a display it starts a private Xvfb
# server on a free display number and points DISPLAY at it (XVFB_PID names the
# server, empty when a display was there already); everywhere it picks Mesa's
# software rasteriser and no real sound card, as the tests run.
XVFB_PID=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=$n; break; }
  done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$display"
  for _ in $(seq 1 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
fi
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
