function U = upsampled(X, step)
% upsampled  X with Step - 1 zeros after each sample along each axis
U = zeros(size(X) .* step);
U(1:step(1):end, 1:step(2):end) = X;
end
