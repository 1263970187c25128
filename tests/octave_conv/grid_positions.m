function [rows, cols] = grid_positions(start, step, stop)
  % The grid's rows and columns (1-based) from 'Start', 'Step' and 'Stop'.
  rows = start(1):step(1):stop(1);
  cols = start(2):step(2):stop(2);
end
